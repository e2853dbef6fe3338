# cmake -DSOURCE=<font file> -DNAME=<resource name> -P RequireFont.cmake
# Stops the build with a message that says which package to install.
if(NOT EXISTS "${SOURCE}")
  message(FATAL_ERROR "Font missing: ${SOURCE} (needed as fonts/${NAME}). "
    "Install the packages fonts-noto-core, fonts-dejavu-core and fonts-freefont-ttf (scripts/install-deps).")
endif()
