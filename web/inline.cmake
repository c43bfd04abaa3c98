# Puts the page's style sheet, scripts and WebAssembly from SOURCE into its
# HTML, in place of the lines that refer to them, so that the page is one
# file. The WebAssembly goes in gzipped, as base64, in an element of its own
# that the browser does not run as a script, so that reading the page costs
# no script parsing for it.
# Every byte counts where a page is read from disk: WebKit takes most of a
# millisecond more for each 10 KB before it shows anything. So the scripts
# go in minified, the style sheet without its comments and spaces, and the
# HTML without its comments.
file(READ ${SOURCE}/orvelin-rating-calc.html page)
string(REGEX REPLACE "<!--([^-]|-[^-])*-->\n?" "" page "${page}")
function(inline reference text)
  string(FIND "${page}" "${reference}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${SOURCE}/orvelin-rating-calc.html lacks ${reference}")
  endif()
  string(REPLACE "${reference}" "${text}" page "${page}")
  set(page "${page}" PARENT_SCOPE)
endfunction()

file(READ ${SOURCE}/page.css style)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/\n*" "" style "${style}")
# Nothing in the style sheet needs the spaces beside its punctuation, nor
# the space after a colon.
string(REGEX REPLACE "[ \n]*([{};,>])[ \n]*" "\\1" style "${style}")
string(REPLACE ": " ":" style "${style}")
string(REPLACE ";}" "}" style "${style}")
inline("<link rel=\"stylesheet\" href=\"page.css\">" "<style>\n${style}</style>")

# gzip -n: no name and no time in the header, so that the page is the same
# in any folder at any time.
execute_process(COMMAND gzip -9 -n -c ${WASM} COMMAND base64 -w 0 OUTPUT_VARIABLE wasm COMMAND_ERROR_IS_FATAL ANY)
inline("<script id=\"CoreCode\" type=\"application/octet-stream\" src=\"calc_page_core.wasm\"></script>"
  "<script id=\"CoreCode\" type=\"application/octet-stream\">${wasm}</script>")

# Debian's terser finds its modules in /usr/share/nodejs, where a Node.js
# from elsewhere does not look.
foreach(script IN ITEMS gunzip.js page.js boot.js)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
      ${TERSER} ${SOURCE}/${script} --compress --mangle
    OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  inline(" src=\"${script}\"></script>" ">\n${text}</script>")
endforeach()
file(WRITE ${OUTPUT} "${page}")
