# qz_host_headers(<target> <header> <folder>): a header-only library for a cross build.
# Such a library is the same for every target, so a cross build whose target tree lacks it
# takes the build machine's copy: <folder>, found beside <header>, is linked into a folder of
# the build that holds nothing else, because the build machine's include folder itself would
# shadow the target's C library. <target> becomes the imported target that find_package
# would have made.
function(qz_host_headers target header folder)
    string(MAKE_C_IDENTIFIER "QZ_HOST_${folder}_INCLUDE_DIR" cache_name)
    find_path(${cache_name} ${header} NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    set(include_dir ${CMAKE_BINARY_DIR}/host-headers/${folder})
    file(MAKE_DIRECTORY ${include_dir})
    file(CREATE_LINK ${${cache_name}}/${folder} ${include_dir}/${folder} SYMBOLIC)
    add_library(${target} INTERFACE IMPORTED)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${include_dir})
endfunction()
