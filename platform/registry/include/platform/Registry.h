// Stand-in for the desktop platform's registry (advapi32 Reg* functions).
//
// Kept: the three hives the system uses (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
// HKEY_CLASSES_ROOT), keys with subkeys, REG_SZ and REG_DWORD values plus the unnamed
// default value (name "" or nullptr), open / create / query / set / delete-value /
// delete-key / delete-tree / subkey enumeration, access masks checked per handle, and the
// platform's result codes: ERROR_FILE_NOT_FOUND for a missing key or value,
// ERROR_MORE_DATA when a value does not fit the caller's buffer (nothing is copied then),
// ERROR_NO_MORE_ITEMS at the end of an enumeration, ERROR_ACCESS_DENIED for an operation
// the handle was not opened for or a store the process may not write, ERROR_BADDB for a
// damaged store file.
// Key and value names compare case-insensitively and keep the case they were created with.
//
// Not kept: security descriptors, volatile keys, other value types, notifications,
// remote registries.
//
// Stores: HKEY_CURRENT_USER is the user's own. HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT are
// the machine's, set up by its administrator and read-only for users: a read looks in the
// machine-wide stores first (one per folder of XDG_CONFIG_DIRS, the first eight, default
// /etc/xdg, in that order, <folder>/palisar/registry/<HIVE>.reg), then in the user's store,
// so that a source installation can register its own classes without the administrator.
// A key exists when any store holds it; a value is read from the first store whose key holds it;
// the subkeys of a key enumerate as the first store has them, followed by those only later stores
// have. Changes (deletions among them) go to one store only, the user's, and reach nothing the
// machine-wide stores hold: a key or value a machine-wide store holds stays in sight after
// the user's copy is deleted, and deleting a key or value the user's store does not hold
// is ERROR_FILE_NOT_FOUND. A process whose environment has PALISAR_REGISTRY_SCOPE=machine
// (an administrator's registration: palisar-regsvr --machine) works on the machine instead:
// it reads HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT from the machine-wide stores alone and
// changes them in the first one, which needs the right to write that folder (root); without
// it a change is ERROR_ACCESS_DENIED and the file stays as it was. HKEY_CURRENT_USER stays
// the user's in either scope.
//
// Storage: one human-readable text file per hive and store; the user's store is
// <XDG_CONFIG_HOME or ~/.config>/palisar/registry/<HIVE>.reg. A process parses a file once and
// shares the parsed copy among its readers until the file changes (a stat tells; a file
// changed in the last seconds is also compared byte for byte), so reading an unchanged value
// reads no file. Writers hold an exclusive lock on a lock file beside it across
// read-modify-write, so concurrent writers in different processes lose no update; the file
// is replaced by writing a temporary file, flushing it and renaming it, so a reader never
// sees half a file. A machine-wide store is written readable by every user (folders 0755,
// files 0644), the user's private (0700, 0600). A damaged file is never overwritten:
// operations on that hive fail with ERROR_BADDB until someone repairs or removes it
// (FindRegistryDamage names the file and line); so does a machine-wide file that cannot be
// read (ERROR_CANTREAD), rather than a hive read as if the machine had set nothing up. A
// write that finds no space fails with ERROR_DISK_FULL and leaves the old file.
//
// File layout (UTF-8, one item a line, LF or CR LF; lines starting with ';' are comments):
//
//   Palisar Registry Version 1
//
//   [HKEY_CURRENT_USER\Software\Korvane\Palisar\2.0]
//   "config"="/home/me/palisar.xml"
//   "Tips"=dword:00000001
//   @="the key's default value"
//
// Every key has a section, listed parents first with siblings in creation order. In a
// section header each name is written as it is, except that '%', control characters and
// bytes that are not UTF-8 are written %XX. In quoted names and texts, '\' and '"' are
// escaped with a backslash, line feed, carriage return and tab as \n \r \t, any other
// control character or non-UTF-8 byte as \xHH; so any byte string round-trips. A REG_SZ
// text is stored without its terminating NUL and is queried with one added; data written
// without a NUL is stored whole, data with one is cut at the first NUL. An empty file is an
// empty hive; anything else that does not follow this layout is a damaged file.
//
// Paths: steps separated by single backslashes, one trailing backslash allowed; an empty
// step (leading or doubled backslash), a step longer than 255 bytes or a path deeper than
// 512 keys is ERROR_INVALID_PARAMETER.
//
// Handles name their key by path. A handle whose key was deleted afterwards fails with
// ERROR_KEY_DELETED; if a key of the same path is created again, the old handle reaches
// the new key. Handles are checked against the set of open ones, so a closed or foreign
// handle gives ERROR_INVALID_HANDLE rather than undefined behaviour.
//
// Rights: RegQueryValueExA needs KEY_QUERY_VALUE, RegSetValueExA and RegDeleteValueA
// KEY_SET_VALUE, RegEnumKeyExA KEY_ENUMERATE_SUB_KEYS, RegCreateKeyExA KEY_CREATE_SUB_KEY
// when it has a key to create, RegDeleteKeyA(key, "") KEY_DELETE, RegDeleteTreeA(key,
// nullptr) KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_SET_VALUE. Opening a subkey and
// deleting a named subkey need no right on the parent handle (the store decides what may
// be written). Predefined hive handles have every right.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct RegistryKeyHandle;
using HKEY = RegistryKeyHandle*;
using REGSAM = DWORD;

// Predefined hive handles; never closed.
extern HKEY const HKEY_CLASSES_ROOT;
extern HKEY const HKEY_CURRENT_USER;
extern HKEY const HKEY_LOCAL_MACHINE;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
// The platform's standard DELETE right (part of KEY_ALL_ACCESS, not of KEY_WRITE).
constexpr REGSAM KEY_DELETE = 0x00010000;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Further result codes of the registry beside those in WinTypes.h.
constexpr LSTATUS ERROR_DISK_FULL = 112;
constexpr LSTATUS ERROR_CANTREAD = 1012;
constexpr LSTATUS ERROR_KEY_DELETED = 1018;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// subKey may be nullptr or "" to open the key itself again. Path separators are backslashes.
LSTATUS RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
// Creates every missing key on the path; disposition (optional) tells which happened.
LSTATUS RegCreateKeyExA(HKEY key, const char* subKey, REGSAM access, HKEY* result,
                        DWORD* disposition = nullptr);
LSTATUS RegCloseKey(HKEY key);

// As the platform: data may be nullptr to ask only for type and size. *dataSize is in bytes;
// on ERROR_MORE_DATA it is set to the size needed. REG_SZ data includes its terminating NUL.
LSTATUS RegQueryValueExA(HKEY key, const char* valueName, DWORD* type, BYTE* data, DWORD* dataSize);
LSTATUS RegSetValueExA(HKEY key, const char* valueName, DWORD type, const BYTE* data,
                       DWORD dataSize);
LSTATUS RegDeleteValueA(HKEY key, const char* valueName);

// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some, as the platform).
LSTATUS RegDeleteKeyA(HKEY key, const char* subKey);
// Deletes a key with all its subkeys and values. subKey nullptr: the key's contents only.
LSTATUS RegDeleteTreeA(HKEY key, const char* subKey);

// Subkey names in creation order. *nameSize: in, buffer size in chars; out, length without NUL.
// On ERROR_MORE_DATA nothing is copied and *nameSize is set to the size needed, NUL included.
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize);

// Owns one open key and closes it on every path.
class UniqueHKey {
public:
    UniqueHKey() = default;
    explicit UniqueHKey(HKEY key) : key_(key) {}
    UniqueHKey(const UniqueHKey&) = delete;
    UniqueHKey& operator=(const UniqueHKey&) = delete;
    UniqueHKey(UniqueHKey&& other) noexcept : key_(other.release()) {}
    UniqueHKey& operator=(UniqueHKey&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~UniqueHKey() { reset(); }

    HKEY get() const { return key_; }
    HKEY* put() {
        reset();
        return &key_;
    }
    HKEY release() {
        HKEY k = key_;
        key_ = nullptr;
        return k;
    }
    void reset(HKEY key = nullptr) {
        if (key_) RegCloseKey(key_);
        key_ = key;
    }
    explicit operator bool() const { return key_ != nullptr; }

private:
    HKEY key_ = nullptr;
};

namespace platform {
// Folder that holds the user's hive files; follows XDG_CONFIG_HOME at every call, so tests
// can point it at a scratch folder.
std::string RegistryFolder();
// The machine-wide stores' folders, most important first (XDG_CONFIG_DIRS at every call;
// relative entries are skipped, and none at all means /etc/xdg).
std::vector<std::string> MachineRegistryFolders();

// Why the operations on a hive answer ERROR_BADDB: its file and the number (from 1) of the
// first line that breaks the layout (a byte-order mark, a cut-off line, text after the
// last value...).
struct RegistryDamage {
    std::string file;
    std::size_t line = 0;
};
// The damage of the hive that key belongs to (the first damaged file among its stores, in
// read order); nullopt while its files are whole or missing, or for a handle that is not
// open.
std::optional<RegistryDamage> FindRegistryDamage(HKEY key);
// "the registry file PATH is damaged (line N)", for the programs' messages and logs.
std::string DescribeRegistryDamage(const RegistryDamage& damage);
}  // namespace platform
