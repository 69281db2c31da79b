# Most source files are short and spend their compile time parsing the same
# standard headers; compiled in batches, a library or test program parses them
# once per batch. TANDREL_UNITY_BATCH sets the files per batch (0: no batches).
set(TANDREL_UNITY_BATCH 16 CACHE STRING "Source files per unity batch; 0 compiles each file alone")

# Files whose file-local names meet another file's of the same target in one
# batch: each is compiled alone until the names are told apart. A clash is
# not always an error: two file-local functions of one name but different
# parameters become overloads, and a call may silently take the other file's.
# A file with a using-directive is alone too: the directive would reach into
# the files after it.
set(TANDREL_UNITY_ALONE
  src/console/word_wrap.cpp
  src/pc/dos/wildcard.cpp
  src/pc/fatal_signals.cpp
  src/pc/host/line_utf8.cpp
  src/pc/archive_description.cpp
  src/pc/host_program.cpp
  src/pc/host/line_telnet.cpp
  src/pc/uart.cpp
  src/term/serial/port_record.cpp
  src/term/serial/port_record_flow.cpp
  src/term/serial/port_record_interrupt.cpp
  src/term/serial/port_record_io.cpp
  src/term/serial/port_record_state.cpp
  src/term/serial/uart_class.cpp
  src/queues/upload_dialogue.cpp
  src/transfer/upload_processing.cpp
  src/screen/terminal_window.cpp
  src/screen/text_window.cpp
  tests/e2e/child_line_test.cpp
  tests/e2e/console_transfer_test.cpp
  tests/e2e/filebase_uploads_test.cpp
  tests/e2e/hslink_hang_up_test.cpp
  tests/e2e/hslink_receive_wait_test.cpp
  tests/e2e/hslink_resume_test.cpp
  tests/e2e/line_binary_transfer_test.cpp
  tests/e2e/line_utf8_test.cpp
  tests/e2e/nodes_transfer_test.cpp
  tests/e2e/nodes_uploads_test.cpp
  tests/e2e/remote_terminal_test.cpp
  tests/console/chat_waits_test.cpp
  tests/console/sysop_chat_test.cpp
  tests/console/sysop_help_test.cpp
  tests/pc/interrupt_delivery_test.cpp
  tests/pc/scripted_caller_test.cpp
  tests/queues/queue_lists_test.cpp
  tests/run/remote_door_test.cpp
  tests/term/serial/uart_driver_test.cpp
  tests/transfer/hslink_launch_test.cpp
  tests/transfer/received_file_checks_test.cpp
  tests/transfer/transfer_sequence_test.cpp
  tests/transfer/upload_processing_test.cpp
  tests/transfer/upload_test_test.cpp
  tools/caller/zmodem_start.cpp)
list(TRANSFORM TANDREL_UNITY_ALONE PREPEND ${PROJECT_SOURCE_DIR}/)

# tandrel_unity(target): compiles the target's sources in batches.
function(tandrel_unity target)
  if(NOT TANDREL_UNITY_BATCH GREATER 0)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE ${TANDREL_UNITY_BATCH})
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source IN_LIST TANDREL_UNITY_ALONE)
      set_property(SOURCE ${source} TARGET_DIRECTORY ${target}
        PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
