# Runs one fuzzer as a test, reading the source tree and writing only below
# the build folder:
# 1. every input kept in the repository (SEEDS: the seeds and each input
#    that once found a fault) is run once, so an old fault that comes back
#    fails the test whatever the fuzzing finds;
# 2. the fuzzer explores for SECONDS from WORK, a corpus in the build folder
#    that keeps what earlier runs found and takes in the repository's inputs
#    again, so each run starts where the last one stopped.
# Faults land in ARTIFACTS. scripts/merge-fuzz-corpus.sh adds what the
# working corpus holds that is worth keeping to the repository's.
file(MAKE_DIRECTORY ${WORK} ${ARTIFACTS})
file(GLOB kept LIST_DIRECTORIES false ${SEEDS}/*)
if(kept)
  execute_process(
    COMMAND ${FUZZER} -timeout=10 -rss_limit_mb=2048 -artifact_prefix=${ARTIFACTS}/ ${kept}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} fails on an input kept in ${SEEDS} (exit ${result})")
  endif()
  file(COPY ${kept} DESTINATION ${WORK})
endif()
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
    -print_final_stats=1 -artifact_prefix=${ARTIFACTS}/ ${WORK}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a failure (exit ${result}); the input is in ${ARTIFACTS}")
endif()
