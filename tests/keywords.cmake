# The keywords of a row of the table in tests/CMakeLists.txt, each declared
# once, as data:
#
#   row_keyword(<KEYWORD> <takes> <needs> <what it does>)
#
# <takes> is "" for a keyword that stands alone, or the values that it takes,
# parted by |: each a word as it is, or a <kind> declared below; a trailing
# ... takes a list of them. <needs> is what the build must have to run a row
# with it, as <need> whatever the value, or <value>:<need>, a list; each need
# is decided in tests/needs.cmake. distance_case.cmake checks every row against
# these and derives its needs from them.
#
# An ordinary row runs distance-report with no arguments, the null device as
# standard input, files as standard output and error, and the environment of
# a user's shell (tests/runner/environment.cmake), not the caller's, in an
# empty folder that is also its home; it expects expected/rejected.txt on
# standard output, nothing on standard error, status 0 within 10 seconds, the
# folder still empty, and, where the build can trace them, the writes of
# expected/rejected-writes.txt and the system calls of a plain C++ program
# making the same writes. A row names only what differs.

set(row_keywords "")
macro(row_keyword keyword takes needs about)
    list(APPEND row_keywords ${keyword})
    set(row_takes_${keyword} "${takes}")
    set(row_needs_${keyword} "${needs}")
    set(row_about_${keyword} "${about}")
endmacro()

# row_kind(<kind> <regex> <what it is>), row_kind(<kind> TARGET <what it
# is>), or row_kind(<kind> FILE <folder>): a value of <kind> matches the
# regex, names a target, or names a file in that folder, which the runner is
# given by its full path. The runner tests a value with STREQUAL, so a kind
# may take one that CMake reads as false, such as 0.
macro(row_kind kind test detail)
    string(MAKE_C_IDENTIFIER "${kind}" id)
    set(row_kind_test${id} "${test}")
    set(row_kind_detail${id} "${detail}")
endmacro()
row_kind(<file> FILE "${PROJECT_SOURCE_DIR}/tests")
row_kind(<expected> FILE "${PROJECT_SOURCE_DIR}/tests/expected")
row_kind(<program> TARGET "a program of the project")
row_kind(<count> "^[1-9][0-9]*$" "a count from 1")
row_kind(<status> "^[1-9][0-9]*$" "an exit status other than 0")
row_kind(<seconds> "^(10|[1-9]|[0-9]?[.][0-9]*[1-9][0-9]*|[1-9][.][0-9]+)$" "seconds above 0, at most 10")
# execute_process would take a word in capitals for one of its keywords, and
# drops an empty one: '' is one, as a shell writes it.
row_kind(<word> "^(.*[^A-Z_].*)$" "a word that is not in capitals, as a keyword is, or '' for an empty one")
row_kind(<NAME> "^[A-Za-z_][A-Za-z0-9_]*$" "a variable's name")
row_kind(<NAME=value> "^[A-Za-z_][A-Za-z0-9_]*=" "a variable's name, = and its value")

# The program, and what the row expects of it.
row_keyword(BUILD "rejected|product|catch-all" ""
    "the build of the source that takes that path: the shipped program, time 4000, or a standard exception raised as the label is written; it expects expected/<build>.txt")
row_keyword(PROGRAM "<program>" ""
    "another test-only build, from programs.cmake, which expects only what the row names")
row_keyword(EXPECT_OUTPUT "<expected>" ""
    "standard output, in place of the build's; its writes are in <name>-writes.txt beside it (<name>-terminal-writes.txt at a terminal, where it differs)")
row_keyword(EXPECT_STDERR "<expected>" "" "standard error, in place of nothing")
row_keyword(EXPECT_STATUS "<status>" "" "the exit status, in place of 0")
row_keyword(ANY_WRITES "" "" "the writes to standard output are not compared")
row_keyword(ANY_CALLS "" "" "the system calls are not compared")

# The conditions of the run.
row_keyword(ARGS "<word>..." "'':shell" "the program's arguments")
row_keyword(STDIN "closed|open|<file>" "closed:shell;open:shell"
    "standard input closed, a pipe held open that nobody writes to, or a file")
row_keyword(STDOUT "closed|/dev/full|broken-pipe|pipe" "closed:shell;/dev/full:dev-full;broken-pipe:broken-pipe"
    "standard output closed, full, or a pipe whose reader has gone, with SIGPIPE ignored, which is not compared then; or a pipe that the runner reads to its end")
# The values of STDOUT that send the output where it is not compared.
set(row_sent_away closed /dev/full broken-pipe)
row_keyword(STDERR "/dev/full" "/dev/full:dev-full" "standard error full, which is not compared then")
row_keyword(FAIL_WRITE "<count>" "inject" "the program's nth write fails for want of space")
row_keyword(TERMINAL "" "terminal"
    "standard input, output and error a pseudo-terminal that nobody types into and that stays open; its line ends are CR LF")
row_keyword(ENV "empty|<NAME>|<NAME=value>..." "empty:empty-env"
    "in order: empty removes every variable set so far, a NAME alone removes that one")
row_keyword(LOCALE "" "locale" "a locale that groups thousands, en_US, in LANG and LC_ALL")
row_keyword(START "path|renamed" "path:shell;path:path"
    "started by its own name through the PATH, or by a copy named otherwise")
row_keyword(QUICK_EXIT "" ""
    "the process ends as main returns or calls exit, with no flush of the streams at exit")
row_keyword(WATCH_ENV "" "preload"
    "a preloaded library names on standard error each environment value that the program's own code asks for")
row_keyword(TIMEOUT "<seconds>" "" "in place of 10")
row_keyword(COUNT_INSTRUCTIONS "" "instructions"
    "the instructions that the run takes, counted under valgrind, are at most 1.5 times those of a plain C++ program ending as it did with no writes, and 100000 more")
