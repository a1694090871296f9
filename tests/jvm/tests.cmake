# The JVM test: the real libvantrel.so (no sanitizers: a JVM cannot host
# the ASan runtime unless it is preloaded) loaded into a desktop JVM with
# -Xcheck:jni, driven through every native entry by the Java test main.
if(NOT VANTREL_JNI)
  return()
endif()

find_package(Java 17 REQUIRED COMPONENTS Runtime Development)
include(UseJava)

set(_jvm_java_dir ${PROJECT_SOURCE_DIR}/java)
file(GLOB _jvm_sources CONFIGURE_DEPENDS
  ${_jvm_java_dir}/${VANTREL_JAVA_PACKAGE}/*.java
  ${_jvm_java_dir}/test/${VANTREL_JAVA_PACKAGE}/*.java)
if(NOT _jvm_sources)
  message(FATAL_ERROR "No Java sources under java/${VANTREL_JAVA_PACKAGE}: "
                      "the Java package and the java/ folders must match")
endif()
add_jar(vantrel_jvm_test
  SOURCES ${_jvm_sources}
  OUTPUT_DIR ${PROJECT_BINARY_DIR}/java)

# The JVM test loads a twin of the phone library with test-only natives
# added (class NativeDriver, which plays the app's pages), from its own
# folder, so that the real libvantrel.so carries no test code.
vantrel_phone_library(vantrel_jni_jvmtest ${PROJECT_BINARY_DIR}/lib-jvmtest
  ${CMAKE_CURRENT_LIST_DIR}/native/jvm_test_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/native/jvm_app_driver.cpp)

string(REPLACE "/" "." _jvm_main "${VANTREL_JAVA_PACKAGE}/JniBridgeTest")
get_target_property(_jvm_jar vantrel_jvm_test JAR_FILE)
add_test(NAME jvm.JniBridge.EveryEntryAndCall
  COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni
          -Djava.library.path=${PROJECT_BINARY_DIR}/lib-jvmtest
          -cp ${_jvm_jar} ${_jvm_main})
# -Xcheck:jni only warns; any warning fails the test.
set_tests_properties(jvm.JniBridge.EveryEntryAndCall PROPERTIES
  FAIL_REGULAR_EXPRESSION "WARNING in native method;FATAL ERROR in native method;JNI local refs"
  TIMEOUT 120)

# The whole app through the library, in a JVM of its own (one app per process).
string(REPLACE "/" "." _jvm_app_main "${VANTREL_JAVA_PACKAGE}/JniAppTest")
add_test(NAME jvm.JniApp.ScanConnectLiveTagLogAndStore
  COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni
          -Djava.library.path=${PROJECT_BINARY_DIR}/lib-jvmtest
          -cp ${_jvm_jar} ${_jvm_app_main} ${PROJECT_SOURCE_DIR}/resources)
set_tests_properties(jvm.JniApp.ScanConnectLiveTagLogAndStore PROPERTIES
  FAIL_REGULAR_EXPRESSION "WARNING in native method;FATAL ERROR in native method;JNI local refs"
  TIMEOUT 120)

# The real library shows the JVM JNI_OnLoad and nothing else.
add_test(NAME jvm.PhoneLibrary.ExportsOnlyJniOnLoad
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:vantrel_jni>
          -P ${CMAKE_CURRENT_LIST_DIR}/check_exports.cmake)
