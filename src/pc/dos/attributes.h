#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace pc::dos {

// The DOS attribute byte of a host entry: read-only from the host permissions,
// directory from its type, hidden, system and archive from an extended
// attribute (archive alone when the file has none, as for any written file).
uint8_t AttributesOfHostEntry(const std::string& hostPath, const struct stat& info);

// Sets read-only through the permissions and keeps hidden, system and archive
// in the extended attribute where the host file system has them. Returns a
// DOS error code.
uint16_t StoreAttributes(const std::string& hostPath, uint8_t attributes);

bool IsReadOnlyHostEntry(const std::string& hostPath, const struct stat& info);

}  // namespace pc::dos
