# The byte texts, conversions, converter readings and manual resistor rules are plain C++: the
# command-line tool, the Python module and the file formats take them without Qt (also in the
# fuzz build, which has no Qt).
add_library(qv7x_conversions STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Conversions.cpp ${CMAKE_CURRENT_LIST_DIR}/ConverterReading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ManualResistors.cpp)
target_include_directories(qv7x_conversions PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# Position-independent always: the Python module links it into a shared object.
set_target_properties(qv7x_conversions PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(qv7x_conversions PUBLIC qv7x_link)
