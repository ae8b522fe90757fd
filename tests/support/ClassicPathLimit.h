// Gives the file functions of this test program the classic path limit that
// Windows keeps without the long-path policy, which Wine does not have: while
// a ClassicPathLimit lives, a path of MAX_PATH characters or more (248 for
// CreateDirectoryW) that is not in the "\\?\" form is refused with
// ERROR_FILENAME_EXCED_RANGE, and the profile functions (which take no
// "\\?\" form) refuse both. It redirects the program's own import table, so it
// sees every call the engine and minizip make; one at a time, on the test's
// thread.
//
//   { ClassicPathLimit limit; EXPECT_TRUE(RunBackup(App(), view).complete); }
#pragma once

#include <string>
#include <vector>

class ClassicPathLimit {
public:
    ClassicPathLimit();
    ~ClassicPathLimit();
    ClassicPathLimit(const ClassicPathLimit&) = delete;
    ClassicPathLimit& operator=(const ClassicPathLimit&) = delete;

    // Every path refused so far, in the order met.
    static const std::vector<std::wstring>& Refused();
    // How many calls were checked (to show the redirection took effect).
    static unsigned long Checked();
};
