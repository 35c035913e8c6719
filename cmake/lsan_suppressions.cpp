// The software GL driver, its LLVM compiler and SDL keep some allocations until the
// process ends; the leak checker of sanitizer builds should judge only our own code.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libLLVM\n"
         "leak:swrast_dri\n"
         "leak:libgallium\n"
         "leak:libEGL\n"
         "leak:libGLX\n"
         "leak:libGLdispatch\n"
         "leak:libglapi\n"
         "leak:libdrm\n"
         "leak:libSDL2\n"
         "leak:libdbus\n";
}
