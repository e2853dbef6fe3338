# Builds the program's resource folders into ${LUMORA_STAGE_DATADIR} (the
# build tree's share/lumora, where the program finds them because bin/ lies
# beside it) and installs them to <prefix>/share/lumora. Icons are drawn from
# the SVG sources, sounds are synthesised, fonts come from the system's font
# packages; lists are copied as they are.
set(LUMORA_DATADIR ${CMAKE_INSTALL_DATADIR}/lumora)
set(RES_SRC ${PROJECT_SOURCE_DIR}/resources)
set(RES_WORK ${CMAKE_BINARY_DIR}/resources-work)

find_program(RSVG_CONVERT rsvg-convert)
find_program(SOX sox)
find_program(LAME lame)
foreach(tool RSVG_CONVERT SOX LAME)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool} not found: run scripts/install-deps (packages librsvg2-bin, sox, lame)")
  endif()
endforeach()

set(RES_OUTPUTS)

# Icons: every SVG under resources/icons becomes a PNG of the same name.
# 24 x 24 unless the windows show it larger.
set(ICON_SIZE_Lumora_logo 64)
set(ICON_SIZE_settings_white 32)
set(ICON_SIZE_search_l 32)
file(GLOB ICON_SOURCES CONFIGURE_DEPENDS ${RES_SRC}/icons/*.svg)
foreach(svg ${ICON_SOURCES})
  get_filename_component(name ${svg} NAME_WE)
  set(size 24)
  if(DEFINED ICON_SIZE_${name})
    set(size ${ICON_SIZE_${name}})
  endif()
  set(png ${LUMORA_STAGE_DATADIR}/icons/${name}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMORA_STAGE_DATADIR}/icons
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
    DEPENDS ${svg} VERBATIM)
  list(APPEND RES_OUTPUTS ${png})
endforeach()

# Sounds: short, quiet and synthesised in repeatable mode (-R), so every build
# makes the same bytes. loading.mp3 is played in a loop while work runs: it
# fades in and out so the loop has no click.
set(SOX_OUT -R -n -r 44100 -c 1 -b 16)
set(SOUND_loading synth 0.8 sine 440 synth 0.8 sine amod 2.5 fade h 0.05 0.8 0.05 vol 0.3)
set(SOUND_done synth 0.12 sine 784 fade q 0.005 0.12 0.03 : synth 0.25 sine 1047 fade q 0.005 0.25 0.2 vol 0.5)
set(SOUND_page_flip synth 0.25 pinknoise band 3000 2000 fade q 0.02 0.25 0.2 vol 0.6)
set(SOUND_typing synth 0.025 whitenoise vol 0.4 highpass 2000 fade q 0.001 0.025 0.02 pad 0 0.095 repeat 3)
set(SOUND_DIR ${LUMORA_STAGE_DATADIR}/Lumora_Sounds)
foreach(sound done page_flip)
  add_custom_command(OUTPUT ${SOUND_DIR}/${sound}.wav
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SOUND_DIR}
    COMMAND ${SOX} ${SOX_OUT} ${SOUND_DIR}/${sound}.wav ${SOUND_${sound}}
    VERBATIM)
  list(APPEND RES_OUTPUTS ${SOUND_DIR}/${sound}.wav)
endforeach()
foreach(sound loading typing)
  add_custom_command(OUTPUT ${SOUND_DIR}/${sound}.mp3
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SOUND_DIR} ${RES_WORK}
    COMMAND ${SOX} ${SOX_OUT} ${RES_WORK}/${sound}.wav ${SOUND_${sound}}
    COMMAND ${LAME} --quiet -b 64 ${RES_WORK}/${sound}.wav ${SOUND_DIR}/${sound}.mp3
    VERBATIM)
  list(APPEND RES_OUTPUTS ${SOUND_DIR}/${sound}.mp3)
endforeach()

# Fonts: <name in the program> = <file of the system's font packages>.
# FreeSans (Devanagari and Latin in one face, so mixed Hindi and English pages
# draw whole) stands in for Hind, DejaVu Sans (broad coverage) for Arial
# Unicode MS.
set(FONT_MAP
  "Hind-Regular.ttf=truetype/freefont/FreeSans.ttf"
  "arial-unicode-ms.ttf=truetype/dejavu/DejaVuSans.ttf"
  "NotoSans-Regular.ttf=truetype/noto/NotoSans-Regular.ttf"
  "NotoSansDevanagari-Regular.ttf=truetype/noto/NotoSansDevanagari-Regular.ttf"
  "NotoSansBengali-Regular.ttf=truetype/noto/NotoSansBengali-Regular.ttf"
  "NotoSansTamil-Regular.ttf=truetype/noto/NotoSansTamil-Regular.ttf"
  "NotoSansTelugu-Regular.ttf=truetype/noto/NotoSansTelugu-Regular.ttf"
  "NotoSansMalayalam-Regular.ttf=truetype/noto/NotoSansMalayalam-Regular.ttf"
  "NotoSansGujarati-Regular.ttf=truetype/noto/NotoSansGujarati-Regular.ttf"
  "NotoSansKannada-Regular.ttf=truetype/noto/NotoSansKannada-Regular.ttf")
set(LUMORA_FONT_ROOT /usr/share/fonts CACHE PATH "Folder of the system's fonts")
foreach(entry ${FONT_MAP})
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 name)
  list(GET pair 1 source)
  set(source ${LUMORA_FONT_ROOT}/${source})
  set(font ${LUMORA_STAGE_DATADIR}/fonts/${name})
  # The check runs at build time too, so a font removed after configuring
  # still stops the build with this message rather than a bare copy error.
  add_custom_command(OUTPUT ${font}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DNAME=${name}
            -P ${PROJECT_SOURCE_DIR}/cmake/RequireFont.cmake
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMORA_STAGE_DATADIR}/fonts
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${font}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/RequireFont.cmake VERBATIM)
  list(APPEND RES_OUTPUTS ${font})
endforeach()

# Lists shipped as they are: voices of the online providers, languages.
file(GLOB_RECURSE LIST_SOURCES CONFIGURE_DEPENDS RELATIVE ${RES_SRC}
  ${RES_SRC}/voices/*.json ${RES_SRC}/etc/*.json)
foreach(rel ${LIST_SOURCES})
  set(out ${LUMORA_STAGE_DATADIR}/${rel})
  get_filename_component(out_dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${RES_SRC}/${rel} ${out}
    DEPENDS ${RES_SRC}/${rel} VERBATIM)
  list(APPEND RES_OUTPUTS ${out})
endforeach()

add_custom_target(lumora_resources ALL DEPENDS ${RES_OUTPUTS})

install(DIRECTORY ${LUMORA_STAGE_DATADIR}/ DESTINATION ${LUMORA_DATADIR})
install(FILES ${RES_SRC}/lumora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LUMORA_STAGE_DATADIR}/icons/Lumora_logo.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME lumora.png)
install(FILES ${RES_SRC}/icons/Lumora_logo.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME lumora.svg)
