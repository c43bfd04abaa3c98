# The page as a site for a static host: the same page, which also names its
# manifest and icons and registers the service worker, beside them. The
# worker's cache is named for the site's contents, so that the same sources
# give the same bytes and each new version a cache of its own.
file(READ ${PAGE} page)
file(READ ${SOURCE}/head.html head)
file(READ ${SOURCE}/register.js register)
foreach(mark IN ITEMS "</head>" "</body>")
  string(FIND "${page}" "${mark}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} lacks ${mark}")
  endif()
endforeach()
string(REPLACE "</head>" "${head}</head>" page "${page}")
string(REPLACE "</body>" "<script>\n${register}</script>\n</body>" page "${page}")
file(WRITE ${SITE}/index.html "${page}")
configure_file(${SOURCE}/manifest.webmanifest ${SITE}/manifest.webmanifest COPYONLY)

set(contents "${page}")
foreach(file IN ITEMS manifest.webmanifest icon-192.png icon-512.png icon-maskable-512.png)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND contents "${file} ${hash}\n")
endforeach()
string(SHA256 VERSION "${contents}")
string(SUBSTRING "${VERSION}" 0 16 VERSION)
configure_file(${SOURCE}/sw.js ${SITE}/sw.js @ONLY)
