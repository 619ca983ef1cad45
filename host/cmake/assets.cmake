# The web UI travels inside the program. At build time our packer reads every file of the web build
# output, Brotli-compresses it at maximum quality, and writes one blob (linked in with .incbin) and an
# index source (keys, offsets, sizes, script hashes, per-page hashes) that go into tq_core.
#
# `make` rebuilds web/dist when web/src changes; the glob below is re-checked on every build
# (CONFIGURE_DEPENDS), so new hashed file names re-run CMake and changed files re-run the packer.

enable_language(ASM)

set(TQ_WEB_DIST "${CMAKE_CURRENT_SOURCE_DIR}/../web/dist" CACHE PATH "The web build output embedded in the program")
get_filename_component(TQ_WEB_DIST_ABSOLUTE "${TQ_WEB_DIST}" ABSOLUTE)
file(GLOB_RECURSE TQ_WEB_DIST_FILES CONFIGURE_DEPENDS "${TQ_WEB_DIST_ABSOLUTE}/*")
if(NOT EXISTS "${TQ_WEB_DIST_ABSOLUTE}/index.html")
  message(WARNING "${TQ_WEB_DIST_ABSOLUTE}/index.html is missing: build the web UI first (make web)")
endif()

add_executable(tq_asset_packer tools/asset_packer.cpp src/config/asset_packing.cpp src/config/asset_compression.cpp
               src/config/asset_table.cpp)
target_include_directories(tq_asset_packer PRIVATE src)
target_link_libraries(tq_asset_packer PRIVATE PkgConfig::BROTLI PkgConfig::SODIUM Threads::Threads)

set(TQ_ASSET_OUT "${CMAKE_CURRENT_BINARY_DIR}/generated/tq_assets")
# The file list itself is an input too: a file that disappears must re-pack even though every
# remaining file is older than the table. file(CONFIGURE) rewrites it only when the list changes.
string(REPLACE ";" "\n" TQ_WEB_DIST_LIST "${TQ_WEB_DIST_FILES}")
file(CONFIGURE OUTPUT "${TQ_ASSET_OUT}/web-files.txt" CONTENT "${TQ_WEB_DIST_LIST}\n" @ONLY)
set(TQ_ASSET_OUTPUTS "${TQ_ASSET_OUT}/assets.bin" "${TQ_ASSET_OUT}/assets_blob.S" "${TQ_ASSET_OUT}/asset_index.cpp")
add_custom_command(
  OUTPUT ${TQ_ASSET_OUTPUTS}
  # The packer is a build tool: a sanitizer build must not fail the build on its exit-time leak scan.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:tq_asset_packer> "${TQ_WEB_DIST_ABSOLUTE}" "${TQ_ASSET_OUT}"
  DEPENDS tq_asset_packer "${TQ_ASSET_OUT}/web-files.txt" ${TQ_WEB_DIST_FILES}
  COMMENT "Packing the web UI into the program"
  VERBATIM)
# .incbin is invisible to the assembler's dependency scan.
set_source_files_properties("${TQ_ASSET_OUT}/assets_blob.S" PROPERTIES OBJECT_DEPENDS "${TQ_ASSET_OUT}/assets.bin")
target_sources(tq_core PRIVATE "${TQ_ASSET_OUT}/assets_blob.S" "${TQ_ASSET_OUT}/asset_index.cpp")

# The check that the embedded table is exactly the web build output reads the same folder.
set_source_files_properties(tests/assets_test.cpp PROPERTIES COMPILE_DEFINITIONS "TQ_WEB_DIST_DIR=\"${TQ_WEB_DIST_ABSOLUTE}\"")
