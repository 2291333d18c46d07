# The page's files put together; run as cmake -DSTEP=... -DSOURCE_DIR=... -DOUTPUT=... -P.
# layout:   page.html with layout.js in place of its marker (the markup program fills the rest)
# one-file: the filled page with its style, script and the core's worker inlined
# site:     the folder of the site, its service worker naming the build by its content hash;
#           its page starts the core's worker from its head, before the style arrives
cmake_policy(SET CMP0007 NEW)

function(read_file name variable)
    file(READ ${name} content)
    set(${variable} "${content}" PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "layout")
    read_file(${SOURCE_DIR}/page.html html)
    read_file(${SOURCE_DIR}/layout.js layout)
    string(REPLACE "/* layout.js */" "${layout}" html "${html}")
    file(WRITE ${OUTPUT} "${html}")
elseif(STEP STREQUAL "one-file")
    read_file(${FILLED} html)
    read_file(${SOURCE_DIR}/page.css css)
    read_file(${SOURCE_DIR}/page.js js)
    read_file(${CORE} core)
    string(FIND "${core}" "</script" closing)
    if(NOT closing EQUAL -1)
        message(FATAL_ERROR "the core's script holds </script and cannot be inlined")
    endif()
    string(REPLACE "<!-- head -->" "<style>\n${css}</style>" html "${html}")
    string(REPLACE "<!-- body -->"
        "<script type=\"text/plain\" id=\"coreSource\">\n${core}</script>\n<script>\n${js}</script>"
        html "${html}")
    file(WRITE ${OUTPUT} "${html}")
else()
    # The whole folder anew, so that nothing of an older build stays in it.
    file(REMOVE_RECURSE ${OUTPUT})
    file(MAKE_DIRECTORY ${OUTPUT}/icons)
    read_file(${FILLED} html)
    string(REPLACE "<!-- head -->"
        "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n<meta name=\"theme-color\" content=\"#2f4f8f\">\n<link rel=\"icon\" href=\"icons/icon-192.png\" type=\"image/png\">\n<link rel=\"apple-touch-icon\" href=\"icons/icon-192.png\">\n<script>self.qzEarlyCore = new Worker('core.js');</script>\n<link rel=\"stylesheet\" href=\"page.css\">"
        html "${html}")
    string(REPLACE "<!-- body -->" "<script src=\"page.js\"></script>" html "${html}")
    file(WRITE ${OUTPUT}/index.html "${html}")
    configure_file(${SOURCE_DIR}/page.css ${OUTPUT}/page.css COPYONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    configure_file(${SOURCE_DIR}/page.js ${OUTPUT}/page.js COPYONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    configure_file(${MANIFEST} ${OUTPUT}/manifest.webmanifest COPYONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    configure_file(${CORE_DIR}/core.js ${OUTPUT}/core.js COPYONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    configure_file(${CORE_DIR}/core.wasm ${OUTPUT}/core.wasm COPYONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    foreach(icon icon-192.png icon-512.png icon-maskable-512.png)
        configure_file(${ICONS}/${icon} ${OUTPUT}/icons/${icon} COPYONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endforeach()
    # The pictures of the richer install sheet (the manifest's "screenshots").
    foreach(shot narrow.png wide.png)
        configure_file(${SCREENSHOTS}/${shot} ${OUTPUT}/screenshots/${shot} COPYONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endforeach()
    # Every file but the service worker, sorted; the build's name is the hash of their names
    # and contents, so the same sources give the same folder, byte for byte.
    file(GLOB_RECURSE files RELATIVE ${OUTPUT} ${OUTPUT}/*)
    list(SORT files)
    set(digest "")
    set(listed "'./'")
    foreach(name ${files})
        file(SHA256 ${OUTPUT}/${name} sum)
        string(APPEND digest "${name} ${sum}\n")
        string(APPEND listed ", './${name}'")
    endforeach()
    string(SHA256 hash "${digest}")
    string(SUBSTRING "${hash}" 0 16 hash)
    read_file(${SOURCE_DIR}/sw.js worker)
    string(REPLACE "@BUILD_HASH@" "${hash}" worker "${worker}")
    string(REPLACE "@FILES@" "${listed}" worker "${worker}")
    file(WRITE ${OUTPUT}/sw.js "${worker}")
endif()
