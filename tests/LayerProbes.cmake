# The layers' lines, checked: a file that includes <header> is compiled with exactly the include
# paths <target> gives its own sources. Across a line the header must not be found; within
# one (the control rows) it must compile, so a probe cannot pass for a broken command.
#   pelomir_include_probe(<name> <target> <header> CROSSES|WITHIN)
function(pelomir_include_probe name target header kind)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/probes/${name}.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n")
  set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
  add_test(NAME layer_${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -fPIC
            "-I$<JOIN:${includes},;-I>" ${probe}
    COMMAND_EXPAND_LISTS)
  if(kind STREQUAL "CROSSES")
    set_tests_properties(layer_${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${header}: No such file or directory")
  endif()
endfunction()

pelomir_include_probe(features_to_skin features platform/skin/SkinPicture.h CROSSES)
pelomir_include_probe(features_to_app features app/WindowView.h CROSSES)
pelomir_include_probe(imaging_to_http platform_imaging platform/http/HttpClient.h CROSSES)
pelomir_include_probe(http_to_imaging platform_http platform/imaging/DecodedPicture.h CROSSES)
pelomir_include_probe(os_to_imaging platform_os platform/imaging/DecodedPicture.h CROSSES)
pelomir_include_probe(skin_to_os platform_skin platform/os/TempFile.h CROSSES)
pelomir_include_probe(ui_to_features platform_ui features/Messages.h CROSSES)
pelomir_include_probe(features_to_ui features platform/ui/Prompts.h WITHIN)
pelomir_include_probe(app_to_skin pelomir_app platform/skin/SkinPicture.h WITHIN)
