// A program that names no symbol of a service library still finds the library's component types:
// the library stays on the link (no --as-needed) and its registrars run when it is loaded, as for a
// test that only loads a scene. This program calls into the core only.
#include <gtest/gtest.h>

#include "platform/core/Reflect.h"

TEST(Registration, ComponentsOfALinkedLibraryRegisterWhenNoneOfItsSymbolsIsUsed) {
  for (const char* type : {"Rigidbody", "BoxCollider", "CharacterMover"}) {
    EXPECT_NE(ns::TypeRegistry::instance().byName(type), nullptr) << type;
  }
}
