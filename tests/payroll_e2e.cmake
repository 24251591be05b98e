# paydex driven through a pipe: a calculation, the run menu starting real
# child programs, and the exit codes.
if(TARGET paydex)
  add_test(NAME payroll_e2e_pipe
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/e2e/payroll_pipe.sh $<TARGET_FILE:paydex>)
endif()
