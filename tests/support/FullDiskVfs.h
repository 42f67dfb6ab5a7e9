#pragma once
// A disk that fills up on demand: an SQLite VFS over the default one whose writes and truncations
// fail with SQLITE_FULL while the disk is full, the way the default VFS reports a write that ran
// out of space. While it lives it is the default VFS, so every connection opened meanwhile (the
// profile store's too) goes through it; it must outlive those connections.
#include <sqlite3.h>

#include <cstddef>
#include <stdexcept>

namespace nstest {

class FullDiskVfs {
 public:
  /// How much of a refused write still reaches the file: none, or its first half (a disk that ran
  /// out of space part-way, as write() then reports a short count).
  enum class Fill { NothingLands, HalfLands };

  FullDiskVfs() : base_(sqlite3_vfs_find(nullptr)) {
    if (!base_) throw std::runtime_error("SQLite has no default VFS");
    vfs_ = *base_;
    vfs_.zName = "ns-full-disk";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &FullDiskVfs::open;
    if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK) throw std::runtime_error("cannot register the full-disk VFS");
  }
  ~FullDiskVfs() { sqlite3_vfs_unregister(&vfs_); }
  FullDiskVfs(const FullDiskVfs&) = delete;
  FullDiskVfs& operator=(const FullDiskVfs&) = delete;

  /// From now on every write and truncation fails.
  void fill(Fill how = Fill::NothingLands) {
    full_ = true;
    fill_ = how;
  }
  /// Space returns: writes reach the files again.
  void makeRoom() { full_ = false; }
  /// Writes and truncations refused so far.
  int refused() const { return refused_; }

 private:
  // Our file handle, followed in the same block by the default VFS's handle for the same file.
  struct File {
    sqlite3_file base;
    FullDiskVfs* owner;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* self(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_file* real(sqlite3_file* f) { return self(f)->real(); }

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* owner = static_cast<FullDiskVfs*>(vfs->pAppData);
    File* file = self(f);
    file->owner = owner;
    file->base.pMethods = nullptr;
    const int rc = owner->base_->xOpen(owner->base_, name, file->real(), flags, outFlags);
    if (file->real()->pMethods) {
      owner->methods_ = methodsOver(*file->real()->pMethods);
      file->base.pMethods = &owner->methods_;
    }
    return rc;
  }

  static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    FullDiskVfs& o = *self(f)->owner;
    if (!o.full_) return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    ++o.refused_;
    if (o.fill_ == Fill::HalfLands && amount > 1) real(f)->pMethods->xWrite(real(f), data, amount / 2, offset);
    return SQLITE_FULL;
  }
  static int truncate(sqlite3_file* f, sqlite3_int64 size) {
    FullDiskVfs& o = *self(f)->owner;
    if (!o.full_) return real(f)->pMethods->xTruncate(real(f), size);
    ++o.refused_;
    return SQLITE_FULL;
  }

  // Every other call goes straight to the default VFS's file.
  static sqlite3_io_methods methodsOver(const sqlite3_io_methods& r) {
    sqlite3_io_methods m{};
    m.iVersion = r.iVersion < 3 ? r.iVersion : 3;
    m.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
    m.xRead = [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) {
      return real(f)->pMethods->xRead(real(f), d, n, o);
    };
    m.xWrite = &FullDiskVfs::write;
    m.xTruncate = &FullDiskVfs::truncate;
    m.xSync = [](sqlite3_file* f, int fl) { return real(f)->pMethods->xSync(real(f), fl); };
    m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); };
    m.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
    m.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
    m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return real(f)->pMethods->xCheckReservedLock(real(f), out);
    };
    m.xFileControl = [](sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); };
    m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
    m.xShmMap = [](sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
      return real(f)->pMethods->xShmMap(real(f), pg, sz, ext, p);
    };
    m.xShmLock = [](sqlite3_file* f, int off, int n, int fl) {
      return real(f)->pMethods->xShmLock(real(f), off, n, fl);
    };
    m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    m.xShmUnmap = [](sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); };
    m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
      return real(f)->pMethods->xFetch(real(f), o, n, p);
    };
    m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); };
    return m;
  }

  sqlite3_vfs* base_;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  bool full_ = false;
  Fill fill_ = Fill::NothingLands;
  int refused_ = 0;
};

}  // namespace nstest
