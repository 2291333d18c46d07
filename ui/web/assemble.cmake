# page.html with page.css and page.js put in place of their markers: the shell file that
# emcc fills with the WebAssembly program. Run as cmake -DSOURCE_DIR=... -DOUTPUT=... -P.
file(READ ${SOURCE_DIR}/page.html html)
file(READ ${SOURCE_DIR}/page.css css)
file(READ ${SOURCE_DIR}/page.js js)
string(REPLACE "/* page.css */" "${css}" html "${html}")
string(REPLACE "/* page.js */" "${js}" html "${html}")
file(WRITE ${OUTPUT} "${html}")
