// cairo's built-in ("toy") fonts keep fontconfig patterns in a process-wide
// cache that LeakSanitizer reports at exit: 651 bytes once, however many
// pages are drawn (checked with --gtest_repeat). Not a leak per call.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:cairo_toy_font_face_create\nleak:libfontconfig.so\n";
}
