#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace ktb {
namespace {

struct WildCase {
  const char* pattern;
  const char* name;
  bool match;
};

TEST(DosWildcardMatch, Table) {
  const WildCase cases[] = {
      // "*.*" and "*" take every name, with or without a dot.
      {"*.*", "FILE.TXT", true},
      {"*.*", "README", true},
      {"*.*", "archive.tar.gz", true},
      {"*.*", "README.", true},
      {"*", "README", true},
      {"*", "a.b.c", true},
      // "*." takes only names without an extension.
      {"*.", "README", true},
      {"*.", "README.", true},
      {"*.", "FILE.TXT", false},
      // '?' takes one character or the end of its field.
      {"A?C.*", "ABC.TXT", true},
      {"A?C.*", "abc", true},
      {"A?C.*", "AC.TXT", false},
      {"A?C.*", "ABBC.TXT", false},
      {"A??.*", "A.TXT", true},
      {"NODELIST.???", "NODELIST.12", true},
      {"NODELIST.???", "NODELIST", true},
      {"NODELIST.???", "NODELIST.1234", false},
      // The extension is what follows the last dot.
      {"*.ZIP", "file.zip", true},
      {"*.ZIP", "file.tar.zip", true},
      {"*.ZIP", "file.zip.bak", false},
      {"*.ZIP", "FILE.ZIPX", false},
      {"*.ZIP", "ZIP", false},
      {"*.T*", "x.tar.gz", false},
      {"a.b.*", "A.B.C", true},
      {"a.b.*", "a.c.d", false},
      // '*' ends its field: what follows it inside the field is ignored.
      {"F*X.TXT", "FOO.TXT", true},
      {"FILE*.T?T", "FILE0001.TXT", true},
      {"FILE*.T?T", "file.tat", true},
      {"FILE*.T?T", "FILEA.TT", false},
      {"FILE*.T?T", "FIL.TXT", false},
      {"FILE*.T?T", "MyFile.txt", false},
      // Names longer than 8.3 are matched on their whole fields.
      {"FILE*.T?T", "FILEverylongname.TXT", true},
      {"verylongbasename.*", "VeryLongBaseName.data", true},
      {"verylongbasename.*", "VeryLongBaseNam.data", false},
      {"*.TEXT", "notes.text", true},
      {"????????.???", "SHORT.TX", true},
      {"????????.???", "LONGNAME9.TXT", false},
      {"????????.???", "NAME.TEXT", false},
      // Without a dot the pattern takes only names without an extension.
      {"README", "readme", true},
      {"README", "README.TXT", false},
      {"README", "READMEX", false},
      {"READ", "README", false},
      // Names that begin with a dot have an empty base.
      {"*.*", ".profile", true},
      {"*.PROFILE", ".profile", true},
      // Bytes above 127 compare as they are.
      {"\xE9T\xE9.*", "\xE9t\xE9.txt", true},
      {"\xC9T\xC9.*", "\xE9t\xE9.txt", false},
  };
  for (const WildCase& c : cases) {
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match)
        << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
  }
}

}  // namespace
}  // namespace ktb
