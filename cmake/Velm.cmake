# One static library per subsystem folder; every *.cpp in the folder belongs
# to it except main.cpp.  The libraries form a stack (VELM_LAYERS in
# src/CMakeLists.txt).
function(velm_subsystem name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  add_library(velm_${name} STATIC ${_srcs})
  target_include_directories(velm_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# A test program per tests/<subsystem>/test_*.cpp file, linked with the
# subsystem's library and the shared test support code.
function(velm_tests subsystem)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    set(_exe ${subsystem}_${_n})
    add_executable(${_exe} ${_t})
    target_link_libraries(${_exe} PRIVATE velm_${subsystem} velm_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${_exe} PRIVATE
      VELM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VELM_BINARY_DIR="${PROJECT_BINARY_DIR}"
      VELM_LAUNCH_DIR="${VELM_LAUNCH_DIR}")
    gtest_discover_tests(${_exe} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES LABELS ${subsystem} TIMEOUT 300)
  endforeach()
endfunction()

# A benchmark program per bench/<subsystem>/bench_*.cpp file.
function(velm_benchmarks subsystem)
  file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench_*.cpp)
  foreach(_b ${_benches})
    get_filename_component(_n ${_b} NAME_WE)
    add_executable(${subsystem}_${_n} ${_b})
    target_link_libraries(${subsystem}_${_n} PRIVATE velm_${subsystem} benchmark::benchmark)
    target_compile_definitions(${subsystem}_${_n} PRIVATE VELM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  endforeach()
endfunction()
