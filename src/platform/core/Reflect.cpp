/*
 * Answers by name or type which fields, operations and enum names are registered.
 * TypeRegistry::add hands out an entry for the caller to fill; byName_ owns it and byType_ points
 * to the same one. Lookups give null when nothing matches, except fallback, which makes an entry
 * on demand.
 */
#include "platform/core/Reflect.h"

namespace ns {

const FieldInfo* TypeInfo::field(std::string_view n) const {
  // The type itself comes before its bases, so its own field hides a base field of the same name.
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& o : t->ops)
      if (o.name == n) return &o;
  return nullptr;
}

TypeRegistry& TypeRegistry::instance() {
  // Built on the first call, so static registrars can use it whatever order they run in.
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::add(std::string name, std::type_index type) {
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = type;
  TypeInfo& ref = *info;
  // Moving the unique_ptr leaves the TypeInfo in place, so `ref` stays valid.
  byName_[std::move(name)] = std::move(info);
  byType_[type] = &ref;
  return ref;
}

const TypeInfo* TypeRegistry::byName(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::byType(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo& TypeRegistry::fallback(std::type_index type) {
  // Unregistered types (test helpers) get a name only; they stay out of byName_.
  static std::map<std::type_index, std::unique_ptr<TypeInfo>> extra;
  // Later calls for the type return this same object, so its address can identify the type.
  auto& slot = extra[type];
  if (!slot) {
    slot = std::make_unique<TypeInfo>();
    slot->name = type.name();
    slot->type = type;
  }
  return *slot;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : byName_) out.push_back(t.get());
  return out;
}

EnumNames& EnumNames::instance() {
  static EnumNames names;
  return names;
}

void EnumNames::add(std::type_index type, std::vector<std::pair<std::string, int>> names) {
  names_[type] = std::move(names);
}

const std::vector<std::pair<std::string, int>>* EnumNames::names(std::type_index type) const {
  auto it = names_.find(type);
  return it == names_.end() ? nullptr : &it->second;
}

}  // namespace ns
