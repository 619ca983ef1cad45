// Keeps the core library non-empty until the first module lands.
namespace tq { int core_placeholder = 0; }
