# Copies the open SWF player's web package (installed by scripts/deps.sh into
# third_party/ruffle) into the build's "swfPlayer" resources, the scripts,
# their WebAssembly and the licences only. Without the package the folder is
# removed, so the pages fall back to their text.
#   cmake -DPACKAGE=<node_modules/@ruffle-rs/ruffle> -DTARGET=<resources/swfPlayer/ruffle> -P CopySwfPlayer.cmake
cmake_policy(VERSION 3.21)
if(NOT EXISTS "${PACKAGE}/ruffle.js")
  file(REMOVE_RECURSE "${TARGET}")
  return()
endif()
file(GLOB wanted RELATIVE "${PACKAGE}" "${PACKAGE}/*.js" "${PACKAGE}/*.wasm" "${PACKAGE}/LICENSE*" "${PACKAGE}/package.json")
file(GLOB present RELATIVE "${TARGET}" "${TARGET}/*")
foreach(item IN LISTS present)
  if(NOT item IN_LIST wanted)
    file(REMOVE_RECURSE "${TARGET}/${item}")
  endif()
endforeach()
file(MAKE_DIRECTORY "${TARGET}")
foreach(item IN LISTS wanted)
  file(COPY_FILE "${PACKAGE}/${item}" "${TARGET}/${item}" ONLY_IF_DIFFERENT)
endforeach()
