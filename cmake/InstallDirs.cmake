# Where an installation puts things (GNUInstallDirs), and the program's own data folder:
# <datadir>/palisar holds the tips file and the help pages.
include(GNUInstallDirs)
set(PALISAR_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/palisar")
set(PALISAR_INSTALL_FULL_DATADIR "${CMAKE_INSTALL_FULL_DATADIR}/palisar")
