// Archives written for tests the way an older program or another tool
// writes them, and read back member by member.
#pragma once

#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, std::string>> Members;  // name, bytes

// A deflated archive of the members, names as given (no UTF-8 flag).
bool WriteZip(const std::wstring& path, const Members& members);
// One member whose stored bytes, stated size and checksum are given as they
// are, as a damaged or hostile archive holds them.
bool WriteRawZip(const std::wstring& path, const std::string& name, const std::string& stored,
                 unsigned long long statedSize, unsigned long crc);
// Every member of the archive as the backup reader gives it; empty when the
// archive cannot be read.
Members ReadZip(const std::wstring& path);
