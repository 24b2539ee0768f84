# `cmake --install BUILD --prefix P` gives a tree that runs from anywhere: the programs in P/bin
# (kqmj-run starts the servers and the window), the resource pack and the deployment settings in
# P/share/kqmj, where the programs look next to their own executable (engine/platform/InstallLayout.h).
set(KQ_INSTALL_SHARE share/kqmj)

foreach(program kqmj-host kqmj-server kqmj-probe kqmj-cards)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION bin)
    endif()
endforeach()
install(PROGRAMS tools/run-host.sh DESTINATION bin RENAME kqmj-run)
install(DIRECTORY resources/ DESTINATION ${KQ_INSTALL_SHARE}/resources)
install(DIRECTORY config/ DESTINATION ${KQ_INSTALL_SHARE}/config)
