# The Windows forms of the platform's services (host/platform/*.h), and the
# system libraries they need: shell32 (CommandLineToArgvW, the known
# folders; their ids in uuid), ole32 (their memory) and winmm
# (timeBeginPeriod). There is no terminal_modes form: the console's modes
# are never changed.
set(CLOUDPLANE_PLATFORM_SOURCES
  allocator.cc arguments.cc atomic_file.cc cores.cc descriptor_writer.cc errors.cc folder_check.cc module.cc
  same_path.cc signals.cc standard_descriptors.cc stdin_keyboard.cc terminal.cc user_folders.cc windows_error.cc)
list(TRANSFORM CLOUDPLANE_PLATFORM_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(CLOUDPLANE_PLATFORM_LIBRARIES shell32 ole32 uuid winmm)
