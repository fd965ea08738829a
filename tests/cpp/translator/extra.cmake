# The converter op package the translator tests load at run time.
add_library(zil_test_op_package SHARED ${CMAKE_CURRENT_LIST_DIR}/package/TestOpPackage.cpp)
target_include_directories(zil_test_op_package PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(zil_test_op_package PROPERTIES CXX_VISIBILITY_PRESET hidden)
add_dependencies(test_translator zil_test_op_package)
target_compile_definitions(test_translator PRIVATE
                           ZIL_TEST_OP_PACKAGE="$<TARGET_FILE:zil_test_op_package>")
# The records benchmark, run by hand: <build>/bench_records (or --quick for 1,000 ops).
add_executable(bench_records ${CMAKE_SOURCE_DIR}/bench/bench_records.cpp
                             $<TARGET_OBJECTS:zil_core>)
target_include_directories(bench_records PRIVATE ${CMAKE_SOURCE_DIR}
                           ${CMAKE_SOURCE_DIR}/Core/Validation/src)
target_link_libraries(bench_records PRIVATE ${CMAKE_DL_LIBS})
