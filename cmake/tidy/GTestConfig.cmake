# GoogleTest's headers alone, for the cross folders of scripts/check-tidy.sh, which are only
# configured, never built: their test sources are checked without a GoogleTest built for the
# target. Only GoogleTest's own folder goes on the include path, not the host's /usr/include,
# so the target's system headers stay the ones found.
set(_qz_tidy_gtest ${CMAKE_BINARY_DIR}/tidy-gtest-include)
file(MAKE_DIRECTORY ${_qz_tidy_gtest})
file(CREATE_LINK /usr/include/gtest ${_qz_tidy_gtest}/gtest SYMBOLIC)
foreach(_qz_target IN ITEMS GTest::gtest GTest::gtest_main)
    if(NOT TARGET ${_qz_target})
        add_library(${_qz_target} INTERFACE IMPORTED)
        set_target_properties(${_qz_target} PROPERTIES
            INTERFACE_INCLUDE_DIRECTORIES ${_qz_tidy_gtest})
    endif()
endforeach()
set(GTest_FOUND TRUE)
