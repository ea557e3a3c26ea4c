// Sanitizer builds: the defaults every program and test runs with (options in the environment still
// override them). The leak checker's tracking of dynamically allocated thread storage misreads the GL
// driver's (LLVM's thread-locals) and crashes at exit; without it that storage is scanned as the rest.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
