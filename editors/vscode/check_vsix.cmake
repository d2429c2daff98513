# The packed extension holds what VS Code loads: the manifest with the language, grammar and debugger,
# the script and the language client it requires.
file(REMOVE_RECURSE ${WORK})
file(ARCHIVE_EXTRACT INPUT ${VSIX} DESTINATION ${WORK})
foreach(file package.json extension.js language-configuration.json syntaxes/tms9900.tmLanguage.json
             node_modules/vscode-languageclient/node.js)
  if(NOT EXISTS ${WORK}/extension/${file})
    message(FATAL_ERROR "${VSIX} lacks extension/${file}")
  endif()
endforeach()
file(READ ${WORK}/extension/package.json manifest)
string(JSON language GET "${manifest}" contributes languages 0 id)
string(JSON grammar GET "${manifest}" contributes grammars 0 path)
string(JSON debugger GET "${manifest}" contributes debuggers 0 type)
if(NOT language STREQUAL "tms9900" OR NOT grammar STREQUAL "./syntaxes/tms9900.tmLanguage.json"
   OR NOT debugger STREQUAL "tivaloren")
  message(FATAL_ERROR "unexpected contributions: language ${language}, grammar ${grammar}, debugger ${debugger}")
endif()
file(READ ${WORK}/extension/syntaxes/tms9900.tmLanguage.json grammar_text)
string(JSON scope GET "${grammar_text}" scopeName)  # fails on a grammar that is not JSON
