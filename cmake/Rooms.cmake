# Rooms: each folder of the sources (extended/, probability/, ..., ui/qt/) is a library of its
# own, and its headers are included by the room's name ("probability/dice.h"). No include path
# holds the whole source tree; each room is reached through a folder of the build that holds
# only a link to that room, so a target sees the rooms it links and no others.
# The order the rooms may include each other is cmake/layers.txt, checked by cmake/CheckLayers.cmake.

# qz_room(<target> <room> [PUBLIC|PRIVATE|INTERFACE]): <target> sees the room <room> (a path
# below the source root, "probability" or "ui/qt") as "<room>/..."; PUBLIC (the default)
# passes the sight on to the target's users.
function(qz_room target room)
    set(scope PUBLIC)
    if(ARGC GREATER 2)
        set(scope ${ARGV2})
    endif()
    string(REPLACE "/" "_" name ${room})
    set(base ${PROJECT_BINARY_DIR}/rooms/${name})
    set(link ${base}/${room})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${room} ${link} SYMBOLIC RESULT failed)
    if(failed)
        message(FATAL_ERROR "Cannot link ${link} to the room ${room}: ${failed}")
    endif()
    target_include_directories(${target} ${scope} ${base})
endfunction()
