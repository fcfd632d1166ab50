# Precompiled Qt headers. Parsing Qt's headers is most of what compiling one
# of our sources costs, and every test program is a single source; so each
# set below is compiled once per build, by a target of its own, and every
# target whose flags agree with it reuses it.
#
# GCC takes a precompiled header only when the macros it tests are defined
# as they were when it was made. Qt's module macros (QT_WIDGETS_LIB, ...)
# are tested by the QtTest headers alone, so the sets without QtTest serve
# libraries of any Qt modules, and the test sets are made with the modules
# every test program links (tests/support links Qt Network).

set(_tandry_pch_qtcore
    <QObject> <QString> <QStringList> <QByteArray> <QList> <QVector> <QMap>
    <QHash> <QSet> <QVariant> <QMetaType> <QPointer> <QCoreApplication>
    <QThread> <QMutex> <QTimer> <QElapsedTimer> <QLoggingCategory> <QDebug>
    <QFile> <QFileInfo> <QDir> <QSettings> <QRegularExpression>
    <QJsonObject> <QJsonArray> <QJsonDocument> <QColor>
    <functional> <memory> <vector> <map> <mutex> <atomic> <algorithm>)
set(_tandry_pch_qtwidgets
    <QWidget> <QApplication> <QLabel> <QToolButton> <QAbstractButton>
    <QButtonGroup> <QHBoxLayout> <QVBoxLayout> <QGridLayout> <QFrame>
    <QLineEdit> <QSlider> <QListWidget> <QStackedWidget> <QMessageBox>
    <QDialog> <QProgressBar> <QGraphicsDropShadowEffect> <QMouseEvent>
    <QPainter> <QPixmap> <QIcon>)
set(_tandry_pch_qttest <QtTest> <QSignalSpy> <QTemporaryDir>)

# tandry_pch_host(<name> <headers> LIBS <Qt targets...>)
function(_tandry_pch_host name)
    cmake_parse_arguments(H "" "" "HEADERS;LIBS" ${ARGN})
    set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled headers' own source.\n")
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
    target_link_libraries(${name} PRIVATE ${H_LIBS})
    if("Qt5::Test" IN_LIST H_LIBS)
        # Made with the options of the test code that uses it.
        target_compile_options(${name} PRIVATE ${TANDRY_TEST_COMPILE_OPTIONS})
    endif()
    target_precompile_headers(${name} PRIVATE ${H_HEADERS})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
endfunction()

function(_tandry_pch_hosts)
    if(TARGET tandry_pch_core)
        return()
    endif()
    _tandry_pch_host(tandry_pch_core HEADERS ${_tandry_pch_qtcore} LIBS Qt5::Core Qt5::Gui)
    _tandry_pch_host(tandry_pch_widgets HEADERS ${_tandry_pch_qtcore} ${_tandry_pch_qtwidgets}
        LIBS Qt5::Widgets)
    _tandry_pch_host(tandry_pch_test HEADERS ${_tandry_pch_qtcore} ${_tandry_pch_qttest}
        LIBS Qt5::Test Qt5::Gui Qt5::Network)
    _tandry_pch_host(tandry_pch_test_widgets
        HEADERS ${_tandry_pch_qtcore} ${_tandry_pch_qtwidgets} ${_tandry_pch_qttest}
        LIBS Qt5::Test Qt5::Widgets Qt5::Network)
endfunction()

# The set a target can reuse, from the Qt modules it links; empty when none
# fits (no Qt Gui, or flags of its own).
function(_tandry_pch_for target out)
    set(${out} "" PARENT_SCOPE)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    if(NOT sources MATCHES "\\.cpp(;|$)")
        return()
    endif()
    # Build tools and targets with options of their own (no sanitizer on a
    # build tool) would not take a header made with the common flags.
    get_target_property(options ${target} COMPILE_OPTIONS)
    get_directory_property(common DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
    _tandry_link_closure(${target} linked)
    if("Qt5::Test" IN_LIST linked)
        list(APPEND common ${TANDRY_TEST_COMPILE_OPTIONS})
    endif()
    if(NOT "${options}" STREQUAL "${common}")
        return()
    endif()
    if(NOT "Qt5::Gui" IN_LIST linked)
        return()
    endif()
    set(host tandry_pch)
    if("Qt5::Test" IN_LIST linked)
        if(NOT "Qt5::Network" IN_LIST linked)
            return()
        endif()
        string(APPEND host _test)
    elseif(NOT "Qt5::Widgets" IN_LIST linked)
        string(APPEND host _core)
    endif()
    if("Qt5::Widgets" IN_LIST linked)
        string(APPEND host _widgets)
    endif()
    set(${out} ${host} PARENT_SCOPE)
endfunction()

# Every target defined in `dir` and below it.
function(_tandry_targets_below dir out)
    get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
    get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
    foreach(sub ${subdirs})
        _tandry_targets_below(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# A test program includes its own moc output, so the moc file its target
# compiles is empty; loading the precompiled header for it cost seconds per
# test program.
function(_tandry_skip_pch_for_empty_mocs target host)
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc OR NOT host MATCHES "_test")
        return()
    endif()
    get_target_property(dir ${target} BINARY_DIR)
    set_source_files_properties(${dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Gives every target of the project the precompiled headers that fit it.
# Called once, after all folders have been added.
function(tandry_use_precompiled_headers)
    option(TANDRY_PCH "Precompile Qt's headers" ON)
    if(NOT TANDRY_PCH)
        return()
    endif()
    _tandry_pch_hosts()
    _tandry_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        if(target MATCHES "^tandry_pch_")
            continue()
        endif()
        _tandry_pch_for(${target} host)
        if(host)
            target_precompile_headers(${target} REUSE_FROM ${host})
            _tandry_skip_pch_for_empty_mocs(${target} ${host})
        endif()
    endforeach()
endfunction()
