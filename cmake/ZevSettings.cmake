# One interface target that carries the language standard, the warnings and
# Qt's strictness macros to every target of the project.
add_library(zev_settings INTERFACE)
add_library(Zev::Settings ALIAS zev_settings)

target_compile_features(zev_settings INTERFACE cxx_std_20)
target_compile_options(zev_settings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic>
    $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<BOOL:${ZEV_WARNINGS_AS_ERRORS}>>:-Werror>)
target_compile_definitions(zev_settings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER)
