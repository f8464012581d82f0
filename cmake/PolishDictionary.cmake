# The Polish morphological dictionary: Morfologik's polish.dict and polish.info, taken out of
# morfologik-polish.jar from Debian's libmorfologik-stemming2-java (scripts/install-deps.sh keeps the jar
# in /var/cache/mowa) into <build>/share/mowa, the folder they are installed to under the prefix.
# Sets MOWA_DICTIONARY_FILE to the build folder's polish.dict.

set(MOWA_DICTIONARY_JAR /var/cache/mowa/morfologik-polish.jar CACHE FILEPATH
    "morfologik-polish.jar holding the Polish dictionary (scripts/install-deps.sh puts it there)")
set(dictionaryJar ${MOWA_DICTIONARY_JAR})
if(NOT EXISTS ${dictionaryJar} AND EXISTS /usr/share/java/morfologik-polish.jar)
    set(dictionaryJar /usr/share/java/morfologik-polish.jar)  # the Java package itself is installed
endif()
if(NOT EXISTS ${dictionaryJar})
    message(FATAL_ERROR "No Polish dictionary: ${MOWA_DICTIONARY_JAR} is missing. Run scripts/install-deps.sh "
                        "as root, or give -DMOWA_DICTIONARY_JAR=<morfologik-polish.jar>.")
endif()

set(dictionaryFolder ${CMAKE_BINARY_DIR}/share/mowa)
set(dictionaryUnpacked ${CMAKE_BINARY_DIR}/morfologik-polish)
set(dictionaryInJar morfologik/stemming/polish)
# Taken out again whenever the jar changes: it is a dependency of the configuration.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dictionaryJar})
file(REMOVE_RECURSE ${dictionaryUnpacked})
file(ARCHIVE_EXTRACT INPUT ${dictionaryJar} DESTINATION ${dictionaryUnpacked}
     PATTERNS ${dictionaryInJar}/polish.dict ${dictionaryInJar}/polish.info)
foreach(part polish.dict polish.info)
    if(NOT EXISTS ${dictionaryUnpacked}/${dictionaryInJar}/${part})
        message(FATAL_ERROR "${dictionaryJar} holds no ${dictionaryInJar}/${part}")
    endif()
endforeach()

# The reader decodes lemmas coded with the PREFIX encoder, in UTF-8, with a one-byte separator.
file(STRINGS ${dictionaryUnpacked}/${dictionaryInJar}/polish.info dictionaryInfo REGEX "^fsa\\.dict\\.")
foreach(required "fsa.dict.encoder=PREFIX" "fsa.dict.encoding=UTF-8" "fsa.dict.separator=;")
    if(NOT required IN_LIST dictionaryInfo)
        message(FATAL_ERROR "${dictionaryJar}: polish.info does not say ${required} (it says: ${dictionaryInfo})")
    endif()
endforeach()

file(MAKE_DIRECTORY ${dictionaryFolder})
file(COPY ${dictionaryUnpacked}/${dictionaryInJar}/polish.dict ${dictionaryUnpacked}/${dictionaryInJar}/polish.info
     DESTINATION ${dictionaryFolder})
file(REMOVE_RECURSE ${dictionaryUnpacked})
install(FILES ${dictionaryFolder}/polish.dict ${dictionaryFolder}/polish.info DESTINATION share/mowa)
set(MOWA_DICTIONARY_FILE ${dictionaryFolder}/polish.dict)
