// Registry calls of the POSIX platform, served by the file-backed store.
#include "platform/VxPosixPlatform.h"
#include "platform/VxRegistryStore.h"

namespace vx {

bool VxPosixPlatform::RegReadString(RegRoot root, const std::string& key, const std::string& name,
                                    std::string& value) {
  RegDocument doc;
  // Each call loads the root's whole file. A missing file, key or value, or data that does not
  // decode as text, returns false and leaves value untouched.
  if (!LoadRegFile(RegistryFilePath(root), doc)) return false;
  RegSection* section = doc.FindSection(RegFullPath(root, key));
  RegEntry* entry = section ? doc.FindValue(*section, name) : nullptr;
  std::string text;
  if (!entry || !DecodeRegData(entry->data, text)) return false;
  value = text;
  return true;
}

bool VxPosixPlatform::RegWriteString(RegRoot root, const std::string& key, const std::string& name,
                                     const std::string& value) {
  return UpdateRegFile(RegistryFilePath(root), [&](RegDocument& doc) {
    RegSection& section = doc.EnsureSection(RegFullPath(root, key));
    // An existing value is replaced where it stands, and a new one is appended after the section's
    // other entries. EnsureSection has already created any missing key levels.
    if (RegEntry* entry = doc.FindValue(section, name))
      entry->data = EncodeRegString(value);
    else
      section.entries.push_back(RegEntry{true, name, EncodeRegString(value)});
    return true;
  });
}

bool VxPosixPlatform::RegKeyExists(RegRoot root, const std::string& key) {
  std::string path = RegFullPath(root, key);
  // This is checked before loading, so a root counts as existing even when it has no registry
  // file.
  if (path == RegRootName(root)) return true;  // a root always exists
  RegDocument doc;
  return LoadRegFile(RegistryFilePath(root), doc) && doc.KeyExists(path);
}

bool VxPosixPlatform::RegDeleteValue(RegRoot root, const std::string& key,
                                     const std::string& name) {
  return UpdateRegFile(RegistryFilePath(root), [&](RegDocument& doc) {
    RegSection* section = doc.FindSection(RegFullPath(root, key));
    RegEntry* entry = section ? doc.FindValue(*section, name) : nullptr;
    if (!entry) return false;
    // The pointer difference gives the entry's index in the vector.
    section->entries.erase(section->entries.begin() + (entry - section->entries.data()));
    return true;
  });
}

bool VxPosixPlatform::RegDeleteKey(RegRoot root, const std::string& key) {
  std::string path = RegFullPath(root, key);
  // DeleteKey removes the key's section and every section below it, and returns false when none
  // matched.
  if (path == RegRootName(root)) return false;  // a whole root is never deleted
  return UpdateRegFile(RegistryFilePath(root),
                       [&](RegDocument& doc) { return doc.DeleteKey(path); });
}

}  // namespace vx
