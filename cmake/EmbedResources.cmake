# Puts the program's initial resources into a target's ".vantrel_res" section after every link.
set(VANTREL_RESOURCE_DIR ${PROJECT_SOURCE_DIR}/resources)
set(VANTREL_RESOURCE_TABLE ${PROJECT_BINARY_DIR}/vantrel_res.bin)
set(VANTREL_RESOURCE_INPUTS
    ${VANTREL_RESOURCE_DIR}/config.ini ${VANTREL_RESOURCE_DIR}/splash.png ${VANTREL_RESOURCE_DIR}/autorun.inf
    ${VANTREL_RESOURCE_DIR}/cd.ico ${VANTREL_RESOURCE_DIR}/cdsplash.png ${VANTREL_RESOURCE_DIR}/vantrel.ico)

function(vantrel_resource_table)
    set(res ${VANTREL_RESOURCE_DIR})
    add_custom_command(OUTPUT ${VANTREL_RESOURCE_TABLE}
        COMMAND vantrel-rc ${VANTREL_RESOURCE_TABLE}
            --data RES_CONFIG_INI ${res}/config.ini
            --data RES_SPLASH ${res}/splash.png
            --data RES_AUTORUN ${res}/autorun.inf
            --data RES_CD ${res}/cd.ico
            --data RES_CDSPLASH ${res}/cdsplash.png
            --icon MAINICON ${res}/vantrel.ico
        DEPENDS vantrel-rc ${VANTREL_RESOURCE_INPUTS}
        COMMENT "Packing the executable's resources")
    add_custom_target(vantrel_resource_table DEPENDS ${VANTREL_RESOURCE_TABLE})
endfunction()

function(vantrel_embed_resources target)
    add_dependencies(${target} vantrel_resource_table)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VANTREL_RESOURCE_TABLE})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --add-section .vantrel_res=${VANTREL_RESOURCE_TABLE}
            --set-section-flags .vantrel_res=contents,readonly $<TARGET_FILE:${target}>
        COMMENT "Embedding the resources in ${target}")
endfunction()
