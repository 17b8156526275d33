# Writes the web page as it is served: index.html with its stylesheet and its script inside it, so
# that opening the page costs one request for the HTML and one for the module, not one for each
# file (which, measured in Chromium, is what made the page slow to show the prompt).  The script's
# modules are joined in the order given, each without its import lines and export keywords; the
# page's modules import one another by name only and share no top-level name, so joined they are
# the same program.
#   cmake -DSOURCE=web -DMODULES="a.js;b.js;page.js" -DOUTPUT=index.html -P inline_page.cmake
file(READ ${SOURCE}/index.html page)
file(READ ${SOURCE}/style.css style)
set(script "")
foreach(module IN LISTS MODULES)
  file(READ ${SOURCE}/${module} code)
  string(REGEX REPLACE "\nimport [^\n]*" "" code "\n${code}")
  string(REGEX REPLACE "\nexport " "\n" code "${code}")
  string(APPEND script "${code}")
endforeach()
set(style_tag "<link rel=\"stylesheet\" href=\"style.css\">")
set(script_tag "<script type=\"module\" src=\"page.js\"></script>")
foreach(tag style_tag script_tag)
  string(FIND "${page}" "${${tag}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${SOURCE}/index.html has no ${${tag}}")
  endif()
endforeach()
string(REPLACE "${style_tag}" "<style>\n${style}</style>" page "${page}")
string(REPLACE "${script_tag}" "<script type=\"module\">\n${script}</script>" page "${page}")
file(WRITE ${OUTPUT} "${page}")
