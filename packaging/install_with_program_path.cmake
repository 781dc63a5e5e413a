# Run by the install (cmake --install, and CPack for the package): writes
# the systemd service and the cron example with the path of the KSWEEP20
# being installed, which only this install's prefix gives, and installs them
# and the timer as install(FILES) installs a file, under DESTDIR and into
# the manifest. The units go into the directory given (kestle_unit_dir,
# under the prefix when relative), else the system's for the prefix /usr
# (kestle_system_unit_dir), else under the prefix. The install rules set
# kestle_templates, kestle_written, kestle_bindir, kestle_unit_dir,
# kestle_system_unit_dir and kestle_examples_dir.

function(kestle_under_prefix out path)
  if(IS_ABSOLUTE "${path}")
    set(${out} "${path}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${path}" PARENT_SCOPE)
  endif()
endfunction()

kestle_under_prefix(bindir "${kestle_bindir}")
kestle_under_prefix(examples_dir "${kestle_examples_dir}")
set(KESTLE_KSWEEP20 "${bindir}/KSWEEP20")
if(kestle_unit_dir)
  kestle_under_prefix(unit_dir "${kestle_unit_dir}")
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(unit_dir "${kestle_system_unit_dir}")
else()
  set(unit_dir "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
endif()

# One folder for each prefix: installs to different prefixes may run at once.
string(MD5 prefix_key "${CMAKE_INSTALL_PREFIX}")
set(written "${kestle_written}/${prefix_key}")
configure_file("${kestle_templates}/kestle-sweep@.service.in" "${written}/kestle-sweep@.service" @ONLY)
configure_file("${kestle_templates}/kestle-sweep.cron.in" "${written}/kestle-sweep.cron" @ONLY)

set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL DESTINATION "${unit_dir}" TYPE FILE PERMISSIONS ${readable}
     FILES "${written}/kestle-sweep@.service" "${kestle_templates}/kestle-sweep@.timer")
file(INSTALL DESTINATION "${examples_dir}" TYPE FILE PERMISSIONS ${readable} FILES "${written}/kestle-sweep.cron")
