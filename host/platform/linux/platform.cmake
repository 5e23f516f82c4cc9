# The Linux forms of the platform's services (host/platform/*.h), and the
# system libraries they need: the loader's (dlopen) for the modules.
set(CLOUDPLANE_PLATFORM_SOURCES
  allocator.cc arguments.cc atomic_file.cc cores.cc descriptor_writer.cc errors.cc folder_check.cc module.cc
  same_path.cc signals.cc standard_descriptors.cc stdin_keyboard.cc temporaries.cc terminal.cc terminal_modes.cc
  user_folders.cc)
list(TRANSFORM CLOUDPLANE_PLATFORM_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
set(CLOUDPLANE_PLATFORM_LIBRARIES ${CMAKE_DL_LIBS})
