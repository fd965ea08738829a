# The binding helpers of the Python module (NumPy mapping, array intake, conversions) tested in
# C++ with an embedded interpreter that imports NumPy from the build's Python environment.
file(GLOB python_helpers_embed_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/embed/*.cpp)
zil_add_embedded_python_test(python_helpers_embed ${python_helpers_embed_sources})
