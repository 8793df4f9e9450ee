# Checks that the README shows the conversion example exactly as the file
# that the tests build and run.
#   cmake -DREADME=<README.md> -DEXAMPLE=<doc/convert_example.c> -P check_readme_example.cmake
file(READ "${README}" readme)
file(READ "${EXAMPLE}" example)
string(FIND "${readme}" "```c\n${example}```" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the README's conversion example differs from ${EXAMPLE}: copy the file into it")
endif()
