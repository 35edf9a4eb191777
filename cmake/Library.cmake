# zorbel_include_root(TARGET): headers of the current folder are included as "<folder-name>/<Header>.h".
# Each library exposes only its own folder, through a root of its own in the build tree that holds one
# link to it, so a file reaches another library's headers only when its target links that library.
function(zorbel_include_root target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# zorbel_library(NAME DEPS ... PKG ...): a static library made of every .cpp in the folder.
function(zorbel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PKG" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  add_library(${name} STATIC ${sources})
  zorbel_include_root(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  foreach(pkg ${ARG_PKG})
    string(MAKE_C_IDENTIFIER ${pkg} id)
    if(NOT TARGET PkgConfig::${id})
      pkg_check_modules(${id} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
    endif()
    target_link_libraries(${name} PUBLIC PkgConfig::${id})
  endforeach()
endfunction()

# zorbel_test(NAME DIR [SHARDS n] [FILTER pattern | NO_ENTRY] DEPS ...): one test program of every .cpp in tests/<dir>, with the
# test main that gives each test a core::Context of its own (tests/support). The program runs whole in
# one process, or in n processes that each run every n-th test (gtest's own sharding): one ctest entry
# each, <name> or <name>.<i>of<n>. Its tests so share the program's start-up and read-only fixtures.
# The output names every test as it runs and lists the failed ones at the end (ctest
# --output-on-failure or -V shows it); run one test with <program> --gtest_filter=Suite.Name.
# FILTER limits the entry to the tests that need no display (the others get an entry under Xvfb of
# their own); NO_ENTRY builds the program for such entries alone. A skipped test fails its program.
function(zorbel_test name dir)
  cmake_parse_arguments(ARG "NO_ENTRY" "SHARDS;FILTER" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  # Every test program runs with settings and data folders of its own (tests/support/PrivateHome.cpp).
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/PrivateHome.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zorbel_test_main GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ZORBEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Test programs are about half of the build: compiled lightly, with line tables only (a failing
  # test's backtrace needs lines, not variables), they take half the compiler time they did.
  target_compile_options(${name} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>")
  if(ARG_NO_ENTRY)
    return()
  endif()
  set(filter)
  if(ARG_FILTER)
    set(filter --gtest_filter=${ARG_FILTER})
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    if(ARG_SHARDS EQUAL 1)
      set(entry ${name})
    else()
      math(EXPR number "${index} + 1")
      set(entry ${name}.${number}of${ARG_SHARDS})
    endif()
    add_test(NAME ${entry} COMMAND ${name} --gtest_color=no ${filter})
    set_tests_properties(${entry} PROPERTIES
      ENVIRONMENT "LC_ALL=C.UTF-8;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
