# Puts the page's style sheet and scripts into its HTML, in place of the
# lines that refer to them, so that the page is one file.
file(READ ${TEMPLATE} page)
file(READ ${STYLE} style)
file(READ ${CORE} core)
file(READ ${SCRIPT} script)
foreach(reference IN ITEMS
    "<link rel=\"stylesheet\" href=\"page.css\">"
    "<script src=\"calc_page_core.js\"></script>"
    "<script src=\"page.js\"></script>")
  string(FIND "${page}" "${reference}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} lacks ${reference}")
  endif()
endforeach()
string(REPLACE "<link rel=\"stylesheet\" href=\"page.css\">" "<style>\n${style}</style>" page "${page}")
string(REPLACE "<script src=\"calc_page_core.js\"></script>" "<script>\n${core}</script>" page "${page}")
string(REPLACE "<script src=\"page.js\"></script>" "<script>\n${script}</script>" page "${page}")
file(WRITE ${OUTPUT} "${page}")
