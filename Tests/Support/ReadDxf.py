# Reads a DXF drawing with ezdxf and prints what the drawing tests check, as JSON:
# {"insunits", "auditErrors", "polylines": [{"layer", "closed", "points", "lineweight"}],
#  "texts": [{"layer", "text", "align", "height"}]}
import json
import sys

import ezdxf

document = ezdxf.readfile(sys.argv[1])
auditor = document.audit()
result = {
    "insunits": document.header.get("$INSUNITS"),
    "auditErrors": [str(error.message) for error in auditor.errors],
    "polylines": [],
    "texts": [],
}
for entity in document.modelspace():
    if entity.dxftype() == "LWPOLYLINE":
        result["polylines"].append({
            "layer": entity.dxf.layer,
            "closed": bool(entity.closed),
            "points": [list(point) for point in entity.get_points("xy")],
            "lineweight": entity.dxf.lineweight,
        })
    elif entity.dxftype() == "TEXT":
        align = entity.dxf.get("align_point", entity.dxf.insert)
        result["texts"].append({
            "layer": entity.dxf.layer,
            "text": ezdxf.decode_dxf_unicode(entity.dxf.text),
            "align": [align[0], align[1]],
            "height": entity.dxf.height,
        })
    else:
        result.setdefault("others", []).append(entity.dxftype())
print(json.dumps(result))
