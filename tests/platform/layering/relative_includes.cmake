# cmake -DSRC=<src folder> -P relative_includes.cmake: fails naming every include in our sources that
# climbs out of its folder ("../x.h") or is absolute: such an include would reach headers past the
# include trees, so a library could use one it does not link.
file(GLOB_RECURSE files ${SRC}/*.h ${SRC}/*.cpp)
set(found "")
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(\\.\\.|/)")
  foreach(line ${lines})
    file(RELATIVE_PATH name ${SRC} ${file})
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes past the include trees (spell them from the top of src/):${found}")
endif()
list(LENGTH files count)
message(STATUS "${count} files, every include spelled from the top of src/ or beside its file")
