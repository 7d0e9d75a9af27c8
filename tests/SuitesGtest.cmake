# Read by ctest before it runs: one test per gtest suite of a test program, so a suite's
# cases share one process (and the database its fixture makes) instead of one each.
# Set by the including file: KYV_PROGRAMA (the test program), KYV_LISTA (the generated
# list of tests, kept until the program changes), KYV_PASTA (the working folder).
if(NOT EXISTS "${KYV_PROGRAMA}")
  add_test("${KYV_PROGRAMA}_nao_construido" "${KYV_PROGRAMA}")
  return()
endif()
if(NOT EXISTS "${KYV_LISTA}" OR "${KYV_PROGRAMA}" IS_NEWER_THAN "${KYV_LISTA}")
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(COMMAND "${KYV_PROGRAMA}" --gtest_list_tests WORKING_DIRECTORY "${KYV_PASTA}"
                  OUTPUT_VARIABLE casos ERROR_VARIABLE erros RESULT_VARIABLE resultado TIMEOUT 60)
  if(NOT resultado EQUAL 0)
    message(FATAL_ERROR "${KYV_PROGRAMA} --gtest_list_tests failed (${resultado}): ${erros}")
  endif()
  # A suite is a line that does not start with a space: "Suite." or "Suite.  # TypeParam = ...".
  string(REPLACE ";" "\\;" casos "${casos}")
  string(REPLACE "\n" ";" linhas "${casos}")
  set(testes "")
  foreach(linha IN LISTS linhas)
    if(linha MATCHES "^([^ #][^ ]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
      string(APPEND testes
             "add_test([==[${suite}]==] \"${KYV_PROGRAMA}\" [==[--gtest_filter=${suite}.*]==])\n"
             "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY \"${KYV_PASTA}\" "
             "ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)\n")
    endif()
  endforeach()
  file(WRITE "${KYV_LISTA}" "${testes}")
endif()
include("${KYV_LISTA}")
