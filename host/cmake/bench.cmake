# The start-up benchmark's baseline window (a plain program; scripts/bench/startup.sh times it).
if(TQ_BENCH)
  add_executable(startup_bare_window bench/startup_bare_window.cpp)
  target_link_libraries(startup_bare_window PRIVATE tq_core)
endif()
