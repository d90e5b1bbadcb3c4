# Writes the build's version into OUT: the commit it is built from, and when the tree has changes
# not yet committed, "-dirty-" and a digest of them, so two different builds never share a
# version. Run at every build; the file is rewritten only when the version changed.
execute_process(COMMAND git -C "${SRC}" rev-parse --short=12 HEAD
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR commit STREQUAL "")
  set(version "unknown")
else()
  set(version "${commit}")
  execute_process(COMMAND git -C "${SRC}" diff HEAD --binary
                  OUTPUT_VARIABLE changes ERROR_QUIET RESULT_VARIABLE rc)
  if(rc EQUAL 0 AND NOT changes STREQUAL "")
    string(SHA1 digest "${changes}")
    string(SUBSTRING "${digest}" 0 8 digest)
    set(version "${version}-dirty-${digest}")
  endif()
endif()
set(text "// Written by tools/BuildVersion.cmake at build time.\n#include \"core/BuildVersion.h\"\n\nconst char* morvane::BuildVersion() { return \"${version}\"; }\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
