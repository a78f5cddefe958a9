# cmake -DEDGES=<file> [-DEXTRA=<from>><to>;...] -P check_layers.cmake
# Fails when a folder uses a folder of a layer above its own, or when folders use each other
# round a cycle. EDGES holds one "<from>><to>" line per folder that links a target of another
# folder, as orvo_record_folder_edges writes it at configure time; EXTRA adds edges (the test
# that shows a wrong-way dependency fails).
cmake_minimum_required(VERSION 3.25)

# The layers, bottom to top, each with the folders it holds: a folder is in the layer of the
# longest of these that it is or lies under. The README's layers picture is this table.
set(layers
    "abi=include/orvo"
    "platform=platform"
    "protocol=protocol"
    "framework=framework"
    "client=client"
    "facility=facility"
    "host=host"
    "components=components"
    "apps=apps")

function(layer_of folder out)
    set(best_length 0)
    set(best_index -1)
    set(index 0)
    foreach(entry IN LISTS layers)
        string(REGEX REPLACE "^[^=]*=" "" roots "${entry}")
        string(REPLACE "," ";" roots "${roots}")
        foreach(root IN LISTS roots)
            string(LENGTH "${root}" length)
            if((folder STREQUAL root OR folder MATCHES "^${root}/") AND length GREATER best_length)
                set(best_length ${length})
                set(best_index ${index})
            endif()
        endforeach()
        math(EXPR index "${index} + 1")
    endforeach()
    set(${out} ${best_index} PARENT_SCOPE)
endfunction()

function(layer_name index out)
    list(GET layers ${index} entry)
    string(REGEX REPLACE "=.*" "" name "${entry}")
    set(${out} ${name} PARENT_SCOPE)
endfunction()

file(STRINGS "${EDGES}" edges)
list(APPEND edges ${EXTRA})
list(REMOVE_DUPLICATES edges)

set(problems "")
set(folders "")
foreach(edge IN LISTS edges)
    string(REPLACE ">" ";" ends "${edge}")
    list(GET ends 0 from)
    list(GET ends 1 to)
    list(APPEND folders ${from} ${to})
    layer_of(${from} from_layer)
    layer_of(${to} to_layer)
    foreach(folder_layer IN ITEMS "${from}=${from_layer}" "${to}=${to_layer}")
        if(folder_layer MATCHES "=-1$")
            string(REGEX REPLACE "=-1$" "" folder "${folder_layer}")
            list(APPEND problems "folder ${folder} is in no layer")
        endif()
    endforeach()
    if(from_layer GREATER_EQUAL 0 AND to_layer GREATER from_layer)
        layer_name(${from_layer} from_name)
        layer_name(${to_layer} to_name)
        list(APPEND problems
             "${from} (layer ${from_name}) uses ${to} (layer ${to_name}), a layer above it")
    endif()
endforeach()
list(REMOVE_DUPLICATES folders)
list(REMOVE_DUPLICATES problems)

# Folders that use each other: take away, again and again, every folder that uses none of the
# folders left or that none of them uses; what is left lies on a cycle.
set(left ${folders})
set(remaining_edges ${edges})
while(TRUE)
    set(users "")
    set(used "")
    foreach(edge IN LISTS remaining_edges)
        string(REGEX REPLACE ">.*" "" from "${edge}")
        string(REGEX REPLACE ".*>" "" to "${edge}")
        list(APPEND users ${from})
        list(APPEND used ${to})
    endforeach()
    set(loose ${left})
    foreach(folder IN LISTS users)
        if(folder IN_LIST used)
            list(REMOVE_ITEM loose ${folder})
        endif()
    endforeach()
    if(NOT loose)
        break()
    endif()
    list(REMOVE_ITEM left ${loose})
    set(kept "")
    foreach(edge IN LISTS remaining_edges)
        string(REGEX REPLACE ">.*" "" from "${edge}")
        string(REGEX REPLACE ".*>" "" to "${edge}")
        if(NOT from IN_LIST loose AND NOT to IN_LIST loose)
            list(APPEND kept ${edge})
        endif()
    endforeach()
    set(remaining_edges ${kept})
endwhile()
if(left)
    list(JOIN left ", " names)
    list(APPEND problems "these folders depend on each other, round a cycle: ${names}")
endif()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "The layers do not hold:\n  ${text}")
endif()
list(LENGTH edges count)
message(STATUS "The layers hold: ${count} folder dependencies, none upwards, no cycle")
