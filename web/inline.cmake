# Puts the page's style sheet, script and WebAssembly into its HTML, in place of the
# lines that refer to them, so that the page is one file. The WebAssembly
# goes in as base64, in an element of its own that the browser does not run
# as a script, so that reading the page costs no script parsing for it.
# Every byte counts where a page is read from disk: WebKit takes most of a
# millisecond more for each 10 KB before it shows anything. So the script
# goes in minified, and the style sheet and the HTML without their comments.
file(READ ${TEMPLATE} page)
string(REGEX REPLACE "<!--([^-]|-[^-])*-->\n?" "" page "${page}")
file(READ ${STYLE} style)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/\n*" "" style "${style}")
string(REGEX REPLACE "\n +" "\n" style "${style}")
# Debian's terser finds its modules in /usr/share/nodejs, where a Node.js
# from elsewhere does not look.
function(minify source variable)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${TERSER} ${source} --compress --mangle
    OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
minify(${SCRIPT} script)
execute_process(COMMAND base64 -w 0 ${WASM} OUTPUT_VARIABLE wasm COMMAND_ERROR_IS_FATAL ANY)
set(wasm_reference "<script id=\"CoreCode\" type=\"application/octet-stream\" src=\"calc_page_core.wasm\"></script>")
foreach(reference IN ITEMS
    "<link rel=\"stylesheet\" href=\"page.css\">"
    "${wasm_reference}"
    "<script src=\"page.js\"></script>")
  string(FIND "${page}" "${reference}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} lacks ${reference}")
  endif()
endforeach()
string(REPLACE "<link rel=\"stylesheet\" href=\"page.css\">" "<style>\n${style}</style>" page "${page}")
string(REPLACE "${wasm_reference}" "<script id=\"CoreCode\" type=\"application/octet-stream\">${wasm}</script>" page "${page}")
string(REPLACE "<script src=\"page.js\"></script>" "<script>\n${script}</script>" page "${page}")
file(WRITE ${OUTPUT} "${page}")
