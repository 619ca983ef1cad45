# Silent printing renders through GTK's print system (its file printer), which lives in the
# separate gtk+-unix-print module.
pkg_check_modules(GTK_UNIX_PRINT REQUIRED IMPORTED_TARGET gtk+-unix-print-3.0)
target_link_libraries(tq_core PUBLIC PkgConfig::GTK_UNIX_PRINT)

# The WebKit print test needs a display; plain ctest has none, so it skips there. Run it once more
# under a private X server when xvfb-run is installed (registered after the test targets exist).
function(tq_print_register_xvfb_test)
  find_program(TQ_XVFB_RUN xvfb-run)
  if(TQ_TESTS AND TQ_XVFB_RUN AND TARGET web_view_printer_test)
    add_test(NAME web_view_printer_under_xvfb
             COMMAND ${TQ_XVFB_RUN} -a $<TARGET_FILE:web_view_printer_test>)
    # GTK and WebKit keep process-lifetime allocations that the leak check would report.
    set_tests_properties(web_view_printer_under_xvfb PROPERTIES
                         ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" TIMEOUT 180)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} CALL tq_print_register_xvfb_test)
